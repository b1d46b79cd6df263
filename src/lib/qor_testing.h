// Hooks for the fuzz targets, which run the library millions of times in
// one process: they put process-wide state back as it was at start. Not part
// of the public interface.
#pragma once

#ifdef __cplusplus
extern "C" {
#endif

// Empties the resource store and forgets the recorded command line.
void RES_testing_clear(void);

#ifdef __cplusplus
}
#endif
