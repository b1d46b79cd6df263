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

/* ---------------------------------------------------------------------------
 * Map transforms
 * ------------------------------------------------------------------------- */

/* One current map domain per process turns earth coordinates (latitude and
 * longitude in degrees) or a pair of data values (the diagram layouts,
 * codes 20 to 44) into plane coordinates and back. Map projections
 * (codes 1 to 9) work on a plane whose unit is 100 km (latitude-longitude:
 * degrees), on a sphere of radius 63.7122 (6371.22 km) or, for a satellite
 * domain with ellipse set, on an ellipsoid of semi-axes 63.781368 and
 * 63.56752. No function here allocates or keeps a caller's pointer. */

/* Extent of a domain in plane coordinates, or of the plot area on the
 * output device. */
typedef struct {
    float x_min;
    float x_max;
    float y_min;
    float y_max;
} MAP_limits;

typedef struct {
    float x;
    float y;
} Point;

typedef struct {
    float lat;
    float lon;
} EarthPoint;

/* Installs a copy of dom as the current domain (a missing plat or plon
 * means the centre's), fills in the projection defaults (polar
 * stereographic true latitude 60, or -60 south of the equator, unless
 * param[0] gives one; Lambert conformal standard latitudes 30 and 60
 * unless param[0] and param[1] give them, a lone param[0] meaning the
 * tangent cone at that latitude; satellite distance 421.61 unless param[0]
 * gives it) and computes the extent. 0; -1 for a null dom, which leaves
 * the projection missing (forward transforms then pass coordinates
 * through). The caller's record is not changed. */
int MAP_domain(const Domain *dom);
/* Copies the current domain into dom and returns dom; with a null dom,
 * returns the module's own record, which lives as long as the process and
 * changes with every MAP_domain, MAP_proj and MAP_coord. */
Domain *MAP_get_domain(Domain *dom);
/* Prints the current domain as DOM_print does at message type 0x0F. 0. */
int MAP_print_domain(void);
/* Projection word to code, as DOM_proj_str. */
int MAP_proj_str(const char *proj);
/* Set the projection code, or the projection latitude and longitude, and
 * forget the projection constants; the extent is not recomputed. 0. */
int MAP_proj(int proj);
int MAP_coord(float rlat, float rlon);
/* Lambert conformal only: the two standard latitudes value[0] and
 * value[1] (value[1] missing: the tangent cone at value[0]) become the
 * domain's param[0] and param[1]; forgets the constants. 0; nothing
 * changes for another projection. -1 for a null value. */
int MAP_proj_coord(const float *value);
int MAP_get_proj(void);
float MAP_get_clat(void);
float MAP_get_clon(void);
/* Recomputes the extent of the current domain. 0. */
int MAP_set_limits(void);
/* Copy the extent out, or set the plot area that the skew T (40) and
 * tephigram (43) layouts scale by. 0; -1 for a null pointer. */
int MAP_get_limits(MAP_limits *lim);
int MAP_set_view(const MAP_limits *vp);
/* MAP_tran of the domain's centre. */
int MAP_tran_center(float *x, float *y);
/* Earth or data coordinates to plane coordinates: 1, or 0 for a point the
 * projection cannot show (far side of the globe, hidden from the
 * satellite, the azimuthal antipode, a latitude or longitude that is not a
 * finite number), which gets x = y = -9999. A projection code without a
 * transform leaves x and y as they are and gives 1. 0 for a null pointer. */
int MAP_tran(float lat, float lon, float *x, float *y);
/* Plane coordinates to earth or data coordinates: 1, or 0 for a plane
 * point off the earth (lat = lon = -9999). The exact centre of a Lambert
 * azimuthal map gives the centre and 0. With no projection, or a code
 * without a transform, lat and lon stay as they are and the result is 1.
 * 0 for a null pointer. */
int MAP_untran(float x, float y, float *lat, float *lon);
/* MAP_tran and MAP_untran on records. */
int MAP_tran_ep(EarthPoint ept, Point *pt);
int MAP_tran_pe(Point pt, EarthPoint *ept);

/* ---------------------------------------------------------------------------
 * Grid coordinates, direction adjustment and plot thinning
 * ------------------------------------------------------------------------- */

/* Grid indices count from the upper-left corner of the current domain's
 * extent: gx to the right in steps of dx, gy downward in steps of dy. Both
 * give 0, or -1 with -9999 outputs when gx (x) is missing or an output
 * pointer is null. */
int MAP_grid_tran(float gx, float gy, float *x, float *y);
int MAP_grid_untran(float x, float y, float *gx, float *gy);
/* The upper-left corner of the extent. 0; -1 for a null pointer. */
int MAP_get_up_left(float *x, float *y);
/* 1 when (x, y) lies in the extent (MAP_in_grid_domain: widened by three
 * grid steps on every side), or when there is no projection; else 0. */
int MAP_in_domain(float x, float y);
int MAP_in_grid_domain(float x, float y);
/* The point (x1, y1) of domain1 expressed in domain2. The current domain
 * is left exactly as it was. 0 (a point that either domain cannot show
 * gives -9999 outputs); -1 for a null pointer. */
int MAP_domain_tran(const Domain *domain1, const Domain *domain2, float x1, float y1,
                    float *x2, float *y2);
/* The plane point rad km from (xi, yi) in direction dir (degrees from true
 * north). The result of the closing MAP_tran; 0 with -9999 outputs when
 * the start point is off the earth or a pointer is null. */
int MAP_offset(float xi, float yi, float dir, float rad, float *xf, float *yf);
/* Map scale factor at a point: polar stereographic 1.866 / (1 + sin of the
 * latitude from the map's own pole); Lambert conformal the domain's
 * param[2]; 1 for every other projection. */
float MAP_factor(float lat, float lon);
/* A direction (degrees from true north) turned into degrees from the
 * plot's vertical axis at plane point (x, y), and back; the results are not
 * wrapped into [0, 360). Polar stereographic and Lambert conformal maps
 * turn by the meridian's angle, a satellite view by stepping 1 km along
 * the direction (-9999 when the step leaves the visible disc; the way back
 * leaves a satellite direction unchanged); other projections leave the
 * direction unchanged. */
float MAP_dir_adj(float dir, float x, float y);
float MAP_undir_adj(float dir, float x, float y);
/* The angle by which MAP_dir_adj turns a direction at (x, y) on a polar
 * stereographic map (u and v are not used); 0 elsewhere. */
float MAP_uvdir_adj(float u, float v, float x, float y);
/* The direction from plane point 1 to plane point 2, in degrees from true
 * north on a polar stereographic map, from the plot's vertical axis on
 * every other map. */
float MAP_dir(float x1, float y1, float x2, float y2);
/* Plot thinning: at most one point per cell of a grid laid over the
 * domain. val 0 (the start) turns thinning off; L above 0 makes cells
 * finer than the domain grid by L; -1 plots every point inside the domain;
 * below -1 makes cells coarser by -val. 0. */
int MAP_set_plot_limit(int val);
/* (Re)creates the thinning grid with every cell empty: nx * ny cells, or
 * nx * ny * L * L for a limit L above 1; a grid that would need more than
 * 2^26 cells, or that cannot be allocated, is not made (thinning is then
 * off). A grid made earlier is made anew, empty, when the domain's nx or
 * ny or the limit has changed since. 0. */
int MAP_plot_grid_init(void);
/* 1 when the point at plane (x, y) is to be plotted: thinning is off, or
 * its cell is still empty (the cell then counts it); 0 for a point outside
 * the domain grid or in a cell already taken. */
int MAP_plot_grid(float x, float y);

/* ---------------------------------------------------------------------------
 * GRIB message location and section framing
 * ------------------------------------------------------------------------- */

/* ---------------------------------------------------------------------------
 * Grid files
 * ------------------------------------------------------------------------- */

/* ---------------------------------------------------------------------------
 * netCDF access
 * ------------------------------------------------------------------------- */

#ifdef __cplusplus
}
#endif

#endif /* QORGRD_H */
