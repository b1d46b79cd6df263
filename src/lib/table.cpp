// The keyed table.
