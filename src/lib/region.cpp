// region: placeholder definitions until the module is written.
#pragma GCC diagnostic ignored "-Wunused-parameter"
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include "qor.h"

extern "C" int DOM_init(Domain *domain) { return 0; }
extern "C" int DOM_decode(const char *str, Domain *domain) { return 0; }
extern "C" int DOM_set_params(int paramc, char *const *paramv, Domain *domain, int i1, int i2, int i3, int i4, int i5, int i6, int i7, int i8) { return 0; }
extern "C" int DOM_proj_str(const char *proj) { return 0; }
extern "C" int DOM_print(M_type mess, const Domain *domain) { return 0; }
extern "C" int DOM_comp(const Domain *dom1, const Domain *dom2) { return 0; }
extern "C" int DOM_comp_proj(const Domain *dom1, const Domain *dom2) { return 0; }
extern "C" float DOM_aspect(const Domain *domain) { return 0; }
extern "C" int DOM_read_menu(const char *file) { return 0; }
extern "C" int DOM_search_file(const char *file, const char *str, char *domstr) { return 0; }
extern "C" int DOM_print_file(const char *file) { return 0; }
extern "C" int DOM_get_def_region(const char *region, Domain *domain) { return 0; }
extern "C" int DOM_get_region(Domain *domain, int flag) { return 0; }
extern "C" int DOM_get_grid_domain(Domain *domain) { return 0; }
extern "C" int DOM_prompt_region(Domain *domain, int flag) { return 0; }
extern "C" int DOM_set_prompt_region(int val) { return 0; }
extern "C" const char * DOM_get_region_name(int region) { return nullptr; }
extern "C" int DOM_set_base_prior(float size) { return 0; }
extern "C" int DOM_set_prior(int prior) { return 0; }
extern "C" int DOM_get_prior(void) { return 0; }
extern "C" int DOM_set_loc_prior(int prior) { return 0; }
extern "C" int DOM_get_loc_prior(void) { return 0; }
