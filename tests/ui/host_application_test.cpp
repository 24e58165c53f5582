// The Qt back end lent to an application the host program made (a
// library's case), in a program of its own: the host's QApplication is a
// plain one, with its own font and event filter. While the back end is
// lent, dialogs run on Qt with the key filter as an application event
// filter: a key is seen once (also one the focused control does not take),
// Enter and Escape work, input queued during a handler is dropped. After,
// the back end, the prompt service, the host's font and filters are as
// they were, and the host's own widgets take keys as before.

#include "tests/ui/sample_dialogs.h"

#include "platform/prompt.h"
#include "ui/backend.h"
#include "ui/qt_app.h"
#include "ui/qt_backend.h"
#include "ui/test_session.h"
#include "ui/transcript.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <thread>

namespace uitest {
namespace {

using ui::Driver;
using ui::qt::QtBackend;

// The host's own filter: it counts the key presses it sees.
class HostFilter final : public QObject {
public:
    int keys = 0;

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        keys += event->type() == QEvent::KeyPress ? 1 : 0;
        return false;
    }
};

class HostApplicationTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
        static int argc = 1;
        static char name[] = "host";
        static char* argv[] = {name, nullptr};
        app_ = new QApplication(argc, argv);
        QFont font(QStringLiteral("DejaVu Serif"));
        font.setPointSizeF(12.5);
        QApplication::setFont(font);
        filter_ = new HostFilter;
        app_->installEventFilter(filter_);
    }
    static void TearDownTestSuite() {
        delete filter_;
        delete app_;
    }
    void SetUp() override {
        RegisterSampleBitmaps();
        fontBefore_ = QApplication::font().toString();
        backendBefore_ = &ui::CurrentBackend();
    }
    void TearDown() override {
        EXPECT_EQ(QApplication::font().toString(), fontBefore_);
        EXPECT_EQ(&ui::CurrentBackend(), backendBefore_);
        // The host's widgets take keys as before, and only the host's filter
        // sees them.
        QLineEdit edit;
        const int keysBefore = filter_->keys;
        QKeyEvent press(QEvent::KeyPress, Qt::Key_X, Qt::NoModifier, QStringLiteral("x"));
        QApplication::sendEvent(&edit, &press);
        EXPECT_EQ(edit.text(), QStringLiteral("x"));
        EXPECT_EQ(filter_->keys, keysBefore + 1);
    }

    static inline QApplication* app_ = nullptr;
    static inline HostFilter* filter_ = nullptr;
    QString fontBefore_;
    ui::Backend* backendBefore_ = nullptr;
};

TEST_F(HostApplicationTest, IsPossibleOnlyInTheHostsOwnApplication) {
    EXPECT_TRUE(ui::qt::HostApplication::Possible());
    // Another thread of the host's process may not borrow its application.
    bool elsewhere = true;
    std::thread other([&] { elsewhere = ui::qt::HostApplication::Possible(); });
    other.join();
    EXPECT_FALSE(elsewhere);
}

// Keys typed into an edit reach it once each; F5, which the edit does not
// take and Qt hands on to its parents, is seen once by the dialog's key
// filter; Enter is the dialog's OK, Escape its Cancel.
TEST_F(HostApplicationTest, EveryKeyIsSeenOnceAndEnterAndEscapeWork) {
    platform::PromptService* promptsBefore = &platform::CurrentPromptService();
    {
        ui::qt::HostApplication lent;
        ui::TestSession s;
        SampleDialog d;
        d.swallowF5 = false;
        bool onQt = false;
        s.OnDialog(300, [&](Driver& dr) {
            onQt = QtBackend::WindowFor(d) != nullptr;
            dr.Focus(kEdit);
            QWidget* edit = QtBackend::ControlWidget(d, kEdit);
            for (char c : std::string("0042")) {
                QCoreApplication::postEvent(
                    edit, new QKeyEvent(QEvent::KeyPress, c, Qt::NoModifier, QString(QChar(c))));
            }
            QCoreApplication::postEvent(
                edit, new QKeyEvent(QEvent::KeyPress, Qt::Key_F5, Qt::NoModifier));
            QCoreApplication::processEvents();
            EXPECT_EQ(d.GetItemText(kEdit), "0042");
            EXPECT_EQ(d.count("edit"), 4);
            ASSERT_EQ(d.keys.size(), 5u);
            EXPECT_EQ(d.keys.back().vk, ui::VK_F5);
            dr.Key(ui::VK_RETURN);
            EXPECT_EQ(d.count("ok"), 1);
            dr.Key(ui::VK_ESCAPE);
        });
        EXPECT_EQ(d.DoModal(), ui::IDCANCEL);
        EXPECT_TRUE(onQt);
        EXPECT_EQ(d.count("cancel"), 1);
    }
    EXPECT_EQ(&platform::CurrentPromptService(), promptsBefore);
}

// A click and a key queued while a handler runs are dropped, as in the
// program's own application.
TEST_F(HostApplicationTest, InputQueuedDuringAHandlerIsDropped) {
    ui::qt::HostApplication lent;
    ui::TestSession s;
    SampleDialog d;
    d.onA = [&](SampleDialog& x) {
        QWidget* b = QtBackend::ControlWidget(x, kButtonB);
        const QPointF at(b->width() / 2.0, b->height() / 2.0);
        QCoreApplication::postEvent(b, new QMouseEvent(QEvent::MouseButtonPress, at,
                                                       b->mapToGlobal(at), Qt::LeftButton,
                                                       Qt::LeftButton, Qt::NoModifier));
        QCoreApplication::postEvent(b, new QMouseEvent(QEvent::MouseButtonRelease, at,
                                                       b->mapToGlobal(at), Qt::LeftButton,
                                                       Qt::NoButton, Qt::NoModifier));
        QCoreApplication::postEvent(QtBackend::ControlWidget(x, kButtonA),
                                    new QKeyEvent(QEvent::KeyPress, Qt::Key_F5, Qt::NoModifier));
        s.Clock().Advance(3000); // a programming run
    };
    s.OnDialog(300, [&](Driver& dr) {
        dr.Click(kButtonA);
        QCoreApplication::processEvents();
        EXPECT_EQ(d.count("B"), 0);
        EXPECT_TRUE(d.keys.empty());
    });
    d.DoModal();
    EXPECT_TRUE(ui::TranscriptHas("[300] dropped click 1002: handler running"))
        << ui::TranscriptText();
    EXPECT_TRUE(ui::TranscriptHas("[300] dropped key 0x74: handler running"))
        << ui::TranscriptText();
}

} // namespace
} // namespace uitest
