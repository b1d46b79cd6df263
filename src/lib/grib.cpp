// GRIB message location and section framing, and grid files.
