// Unit conversion through the unit file.
