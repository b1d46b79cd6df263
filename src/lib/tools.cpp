// Byte-order helpers.
