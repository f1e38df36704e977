# Tests of the class library.
