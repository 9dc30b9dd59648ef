// Symbol export of the numeric field control library (libQuilp322.so). The library is built
// with hidden visibility; only what carries QUILP_EXPORT is part of its interface.
#pragma once

#include <QtCore/qglobal.h>

#if defined(QUILP322_LIBRARY)
#define QUILP_EXPORT Q_DECL_EXPORT
#else
#define QUILP_EXPORT Q_DECL_IMPORT
#endif
