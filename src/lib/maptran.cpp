// Map projection transforms, grid coordinates, direction adjustment and plot thinning.
