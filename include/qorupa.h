/*
 * qorupa.h - upper-air data: the sounding level record.
 *
 * The header compiles as C11 and as C++17.
 */
#ifndef QORUPA_H
#define QORUPA_H

#include "qor.h"

#ifdef __cplusplus
extern "C" {
#endif

/* One sounding level; missing values are QOR_MISSING. */
typedef struct {
    float p;   /* pressure */
    float h;   /* height */
    float t;   /* temperature */
    float td;  /* dew point */
    float dir; /* wind direction */
    float spd; /* wind speed */
} UPA_level;

#ifdef __cplusplus
}
#endif

#endif /* QORUPA_H */
