#include "platform/ThreadPriority.h"

#include <sys/resource.h>
#include <unistd.h>

namespace platform {

bool LowerThisThreadsPriority() {
#ifdef __linux__
    // Linux keeps a nice value per thread, named by its thread id.
    return setpriority(PRIO_PROCESS, static_cast<id_t>(gettid()), 19) == 0;
#else
    return false;
#endif
}

}  // namespace platform
