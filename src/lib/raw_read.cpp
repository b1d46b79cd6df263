// Station raw-data files.
