// area operators
