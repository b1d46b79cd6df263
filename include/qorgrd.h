/*
 * qorgrd.h - grids of the suite. Grids are placed on a map domain (the
 * Domain record of qor.h).
 *
 * The header compiles as C11 and as C++17.
 */
#ifndef QORGRD_H
#define QORGRD_H

#include "qor.h"

#ifdef __cplusplus
extern "C" {
#endif

#ifdef __cplusplus
}
#endif

#endif /* QORGRD_H */
