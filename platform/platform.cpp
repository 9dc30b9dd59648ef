// Anchor of the platform library; the layers live in their own files.
#include "platform/checked_table.h"
