#include "core/flash_state.h"

#include "core/code_image.h"
#include "core/device_select.h"

namespace core {

FlashOpsState FlashOps;

int32_t FlashEndAddress() {
    const int32_t end = ConnectedDevice.flashEnd;
    return end > kImageEnd ? kImageEnd : end;
}

uint8_t* TransferBuffer(int32_t count) {
    const size_t n = count > 0 ? static_cast<size_t>(count) : 1;
    if (FlashOps.transfer.size() < n) {
        FlashOps.transfer.resize(n);
    }
    return FlashOps.transfer.data();
}

bool MaskRun(const uint8_t* mask, int64_t from, int64_t end, int64_t& first, int64_t& stop) {
    int64_t a = from;
    while (a < end && mask[WordIndex(a)] == 0) {
        a += 2;
    }
    if (a >= end) {
        return false;
    }
    first = a;
    while (a < end && mask[WordIndex(a)] != 0) {
        a += 2;
    }
    stop = a;
    return true;
}

} // namespace core
