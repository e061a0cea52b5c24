// area ui
