/*
 * qorraw.h - station raw-data files, recognised by their magic word
 * "QORRAW" (FILE_type gives 5).
 *
 * The header compiles as C11 and as C++17.
 */
#ifndef QORRAW_H
#define QORRAW_H

#include "qor.h"

#ifdef __cplusplus
extern "C" {
#endif

#define QOR_RAW_MAGIC "QORRAW"

/* ---------------------------------------------------------------------------
 * Raw-data files
 * ------------------------------------------------------------------------- */

#ifdef __cplusplus
}
#endif

#endif /* QORRAW_H */
