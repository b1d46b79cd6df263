// Meteorological formulas.
