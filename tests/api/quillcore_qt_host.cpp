// quillcore_qt_host [--shot PNG]: a customer's production program written
// in Qt. It makes its own QApplication (with its own locale, font, message
// handler, event filter and main window), then selects the adapter on
// COM7, initialises and runs AUTO PROGRAM in the progress dialog, without
// prompts (30 = 0) and with them (30 = 1): first before its event loop
// runs, then from inside it. Each run must end DONE with the flash read
// back equal to that run's own image, show no box, and leave the host's
// application as it found it: the same top-level windows, the main window
// as it was, locale, font, style, name, message handler, the host's own
// event filter still seeing every key, and the loop running until the
// host ends it. Then a write too large for the device, with prompts: where
// an operator watches (not offscreen) the library asks in a box over its
// progress window, and the host's No cancels the run. With --shot the
// progress window is grabbed into PNG the first time it is seen. Exit
// status 0 when all held.

#include "quillcore.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QLocale>
#include <QMainWindow>
#include <QMessageBox>
#include <QStyle>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <clocale>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

int failures = 0;

void Check(bool ok, const std::string& step) {
    std::printf("%-64s %s\n", step.c_str(), ok ? "ok" : "FAILED");
    std::fflush(stdout);
    if (!ok) {
        ++failures;
    }
}

// The host's own application-wide filter: it counts the key presses it sees.
class HostFilter : public QObject {
public:
    int keys = 0;

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::KeyPress) {
            ++keys;
        }
        return false;
    }
};

// What the host's application looks like from the outside.
struct HostView {
    std::string cLocale;
    QString qtLocale;
    QString font;
    QString style;
    QString name;
    bool quitOnLastClosed = false;
    QList<QWidget*> topLevels;
    QRect windowGeometry;
    QString windowTitle;
    bool windowVisible = false;
    bool windowEnabled = false;
    QObjectList appChildren;
    QtMessageHandler messages = nullptr;

    static HostView Of(QMainWindow& window) {
        HostView v;
        const char* c = std::setlocale(LC_ALL, nullptr);
        v.cLocale = c != nullptr ? c : "(none)";
        v.qtLocale = QLocale().name();
        v.font = QApplication::font().toString();
        v.style = QApplication::style()->name();
        v.name = QCoreApplication::applicationName();
        v.quitOnLastClosed = QGuiApplication::quitOnLastWindowClosed();
        v.topLevels = QApplication::topLevelWidgets();
        std::sort(v.topLevels.begin(), v.topLevels.end());
        v.messages = qInstallMessageHandler(nullptr);
        qInstallMessageHandler(v.messages);
        v.windowGeometry = window.geometry();
        v.windowTitle = window.windowTitle();
        v.windowVisible = window.isVisible();
        v.windowEnabled = window.isEnabled();
        // Qt makes its gesture manager once, for the first widget that
        // takes gestures (a scrolling text field): Qt's, not the library's.
        for (QObject* child : QCoreApplication::instance()->children()) {
            if (std::strcmp(child->metaObject()->className(), "QGestureManager") != 0) {
                v.appChildren.push_back(child);
            }
        }
        return v;
    }
};

void CompareViews(const HostView& before, const HostView& after, const std::string& when) {
    Check(before.cLocale == after.cLocale, "  " + when + ": C locale " + after.cLocale);
    Check(before.qtLocale == after.qtLocale,
          "  " + when + ": Qt locale " + after.qtLocale.toStdString());
    Check(before.font == after.font, "  " + when + ": application font");
    Check(before.style == after.style, "  " + when + ": style");
    Check(before.name == after.name, "  " + when + ": application name");
    Check(before.quitOnLastClosed == after.quitOnLastClosed, "  " + when + ": quit on last close");
    Check(before.messages == after.messages, "  " + when + ": message handler");
    Check(before.topLevels == after.topLevels,
          "  " + when + ": top-level windows (" + std::to_string(after.topLevels.size()) + ")");
    Check(before.windowGeometry == after.windowGeometry &&
              before.windowTitle == after.windowTitle &&
              before.windowVisible == after.windowVisible &&
              before.windowEnabled == after.windowEnabled,
          "  " + when + ": main window as it was");
    Check(before.appChildren == after.appChildren, "  " + when + ": application's children");
}

constexpr int32_t kImageStart = 0x1100;
constexpr int32_t kImageSize = 0x3000;

uint8_t ImageByte(int run, int32_t i) {
    return static_cast<uint8_t>(i * (2 * run + 3) + (i >> 8) + run * 17);
}

// Answers any box as No, and counts it: a run without prompts shows none,
// and this bench's AUTO PROGRAM with prompts has nothing to ask. The first
// time the library's progress window is seen, it is grabbed into shotPath.
int boxes = 0;
QString lastBoxText;
QString lastBoxOver; // the caption of the window the box stands over
QTimer* boxWatch = nullptr;
QString shotPath;

void WatchWindows() {
    boxWatch = new QTimer();
    QObject::connect(boxWatch, &QTimer::timeout, [] {
        for (QWidget* w : QApplication::topLevelWidgets()) {
            if (!w->isVisible()) {
                continue;
            }
            if (auto* box = qobject_cast<QMessageBox*>(w)) {
                ++boxes;
                lastBoxText = box->text();
                lastBoxOver = box->parentWidget() != nullptr
                                  ? box->parentWidget()->window()->windowTitle()
                                  : QString();
                std::printf("  box shown: %s\n", lastBoxText.toLocal8Bit().constData());
                box->done(QMessageBox::No);
            } else if (!shotPath.isEmpty() &&
                       w->windowTitle() == QStringLiteral("DEV-AVE430 VIDA/ZUV Evive Zivarodaza")) {
                Check(w->grab().save(shotPath, "PNG"), "  progress window grabbed");
                shotPath.clear();
            }
        }
    });
    boxWatch->start(20);
}

// A write of code the device cannot hold, with prompts: the library asks
// in a box over its progress window; the No ends the run cancelled. Only a
// platform an operator watches shows boxes; offscreen the question goes
// into the report, answered No.
void WriteTooLarge() {
    static char report[QUILLCORE_REPORT_SIZE];
    const bool watched = QGuiApplication::platformName() != QStringLiteral("offscreen");
    F_Clr_Code_Buffer();
    F_Put_Byte_to_Code_Buffer(0x8000, 0x12);
    F_Put_Byte_to_Code_Buffer(0x10000, 0x34); // past the F149's flash
    const int boxesBefore = boxes;
    Check(F_SetConfig(30, 1) == 1, "write past the flash, with prompts: presentation set");
    const int32_t result = F_Memory_Write(0);
    F_ReportMessage(report);
    if (watched) {
        Check(result == 15, "  the No in the box cancels it (" + std::to_string(result) + ")");
        Check(boxes == boxesBefore + 1 &&
                  lastBoxText.startsWith(QStringLiteral("Code size exceeds")) &&
                  lastBoxOver == QStringLiteral("DEV-AVE430 VIDA/ZUV Evive Zivarodaza"),
              "  asked in a box over the progress window");
    } else {
        // Offscreen the question is answered as nobody there would: No.
        Check(result == 15 && boxes == boxesBefore &&
                  std::strstr(report, "Code size exceeds") != nullptr,
              "  answered No without a box offscreen (" + std::to_string(result) + ")");
    }
}

// One AUTO PROGRAM in the progress dialog, its report, and the flash read
// back directly.
void AutoProgram(int run, uint32_t presentation, QMainWindow& window, const std::string& where) {
    static char report[QUILLCORE_REPORT_SIZE];
    static uint8_t memory[QUILLCORE_MEMORY_READ_SIZE];
    const std::string name = "AUTO PROGRAM, 30 = " + std::to_string(presentation) + ", " + where;
    F_Clr_Code_Buffer();
    for (int32_t i = 0; i < kImageSize; ++i) {
        F_Put_Byte_to_Code_Buffer(kImageStart + i, ImageByte(run, i));
    }
    const HostView before = HostView::Of(window);
    const int boxesBefore = boxes;
    Check(F_SetConfig(30, presentation) == 1, name + ": presentation set");
    Check(F_AutoProgram(0) == 1, name);
    F_ReportMessage(report);
    Check(std::strstr(report, " -------- D O N E --- ") != nullptr, "  report ends DONE");
    Check(std::strstr(report, "Verifying") != nullptr, "  report has the verify line");
    Check(boxes == boxesBefore, "  no box shown");
    CompareViews(before, HostView::Of(window), "after it");

    Check(F_SetConfig(30, 2) == 1, "  direct read-back set");
    std::memset(memory, 0, sizeof memory);
    Check(F_Memory_Read(memory) == 1, "  read the flash");
    int32_t i = 0;
    while (i < kImageSize && memory[kImageStart - 0x1000 + i] == ImageByte(run, i)) {
        ++i;
    }
    Check(i == kImageSize, "  flash equals this run's image");
    F_ReportMessage(report);
}

// The host logs Qt's messages itself, to its standard output: whatever
// reaches its stderr is the library's, and it writes nothing there.
void HostLog(QtMsgType, const QMessageLogContext&, const QString& message) {
    std::printf("qt: %s\n", message.toLocal8Bit().constData());
}

} // namespace

int main(int argc, char** argv) {
    qInstallMessageHandler(&HostLog);
    QApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("bench-station"));
    QLocale::setDefault(QLocale(QLocale::French, QLocale::France));
    QFont font(QStringLiteral("DejaVu Serif"));
    font.setPointSizeF(11.5);
    QApplication::setFont(font);
    HostFilter filter;
    app.installEventFilter(&filter);

    QMainWindow window;
    window.setWindowTitle(QStringLiteral("Bench station"));
    auto* central = new QWidget(&window);
    auto* layout = new QVBoxLayout(central);
    auto* serial = new QLineEdit(central);
    layout->addWidget(serial);
    window.setCentralWidget(central);
    window.resize(420, 240);
    window.show();
    QCoreApplication::processEvents();
    std::printf("host platform: %s\n", QGuiApplication::platformName().toLocal8Bit().constData());

    Check(F_Check_KVU_access(0) >= 1, "enumerate adapters");
    Check(F_Check_KVU_access(20010107) == 20010107, "select adapter 20010107");
    Check(F_Initialization() == 1, "initialise");
    int32_t row = 1;
    for (; row < 400; ++row) {
        if (F_SetConfig(1, static_cast<uint32_t>(row)) != 1) {
            break;
        }
        char name[21];
        for (int k = 0; k < 20; ++k) {
            name[k] = static_cast<char>(F_Get_Device_Info(k));
        }
        name[20] = '\0';
        if (std::strcmp(name, "MSP430F149") == 0) {
            break;
        }
    }
    Check(row < 400, "select the MSP430F149 row");
    Check(F_SetConfig(2, 1) == 1, "adapter powers the target");
    for (int i = 1; i + 1 < argc; ++i) {
        if (std::strcmp(argv[i], "--shot") == 0) {
            shotPath = QString::fromLocal8Bit(argv[i + 1]);
        }
    }
    WatchWindows();

    AutoProgram(0, 0, window, "before the host's loop");
    AutoProgram(1, 1, window, "before the host's loop");

    bool ranInLoop = false;
    QTimer::singleShot(0, &window, [&] {
        AutoProgram(2, 0, window, "inside the host's loop");
        AutoProgram(3, 1, window, "inside the host's loop");
        WriteTooLarge();
        ranInLoop = true;
        // The loop goes on after the runs: it ends only when the host says.
        QTimer::singleShot(50, &window, [&] {
            const int keysBefore = filter.keys;
            serial->setFocus();
            QKeyEvent press(QEvent::KeyPress, Qt::Key_7, Qt::NoModifier, QStringLiteral("7"));
            QApplication::sendEvent(serial, &press);
            Check(filter.keys == keysBefore + 1 && serial->text() == QStringLiteral("7"),
                  "host's filter and window take keys after the runs");
            app.exit(7);
        });
    });
    const int code = app.exec();
    Check(ranInLoop && code == 7, "host's loop ran the runs and ended by the host");
    Check(shotPath.isEmpty(), "the progress window was seen");
    delete boxWatch;
    std::printf("%s\n", failures == 0 ? "all held" : "FAILURES");
    return failures == 0 ? 0 : 1;
}
