// Sounding level handling.
