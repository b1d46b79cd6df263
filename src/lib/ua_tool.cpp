// Parcel ascent, layer winds and derived sounding variables.
