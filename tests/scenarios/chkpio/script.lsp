;; tzk_chkpio: "Y" inside or on the contour, "N" outside, "Q" when there is nothing to test.
(setq square (ssname (ssget "X" '((8 . "SQUARE"))) 0))
(tzk_chkpio '(5 5) square)
(tzk_chkpio '(5 5 0) square)
(tzk_chkpio '(15 5) square)
(tzk_chkpio '(5 0) square)
(tzk_chkpio '(10 10) square)
;; A wire path is tested on its loop, without the threading point.
(setq path (ssname (ssget "X" '((8 . "WIRE"))) 0))
(tzk_chkpio '(22 2) path)
(tzk_chkpio '(32 2) path)
(tzk_chkpio '(30 3) path)
;; A ray from (46,5) only touches the top of the circle: the point stays outside.
(setq round (ssname (ssget "X" '((8 . "ROUND"))) 0))
(tzk_chkpio '(46 5) round)
(tzk_chkpio '(50 4) round)
;; Nothing to test.
(tzk_chkpio '(5 25) (ssname (ssget "X" '((8 . "OPEN"))) 0))
(tzk_chkpio '(5 40) (ssname (ssget "X" '((8 . "LINE"))) 0))
(tzk_chkpio "5,5" square)
(tzk_chkpio '(5 5))
(tzk_chkpio)
