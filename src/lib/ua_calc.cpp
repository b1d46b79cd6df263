// Sounding interpolation and indices.
