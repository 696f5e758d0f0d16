#include "platform/dos/dos.h"
namespace platform::dos { void reset_dos() {} }
