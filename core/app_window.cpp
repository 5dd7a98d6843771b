// The application window record.
#include "core/app_window.h"

AppWindow gAppWindow;
