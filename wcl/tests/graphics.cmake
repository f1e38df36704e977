# Tests of the graphics.
