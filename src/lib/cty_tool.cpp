// Stored location tables.
