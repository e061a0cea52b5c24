// area report
