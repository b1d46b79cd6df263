// Plot labels.
