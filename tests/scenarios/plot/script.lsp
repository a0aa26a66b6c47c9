;; tzk_plot: a wide window on a paper the table lacks (the A4 row), scaled to fit; the layout has
;; no device yet, so each device is shown until one is taken (the old plotter is refused). "Y":
;; the numbers after it are not read.
(tzk_plot "a5" '(0 0) '(200 100) 0 "Y" 5 5)
;; The frame at 1:2 on B5 (182 x 237: the product's B5 media lies within 1 mm), corners in either
;; order, placed at the offset 10,20; the device is the layout's now.
(tzk_plot "B5" '(50 100) '(0 0) 2 "N" 10 20)
;; Refused, nothing plotted.
(tzk_plot)
(tzk_plot "A4" "0,0" '(10 10) 0 "Y")
(tzk_plot "A4" '(0 0) nil 0 "Y")
(tzk_plot "A4" '(0 0) '(10 10) 0 "N" 1)
(tzk_plot "A4" '(0 0) '(10 10) 1e999 "Y")
(tzk_plot "A4" '(0 0) '(10 10) 0 "N" 1 -1e999)
