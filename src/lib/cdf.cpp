// netCDF access layer.
