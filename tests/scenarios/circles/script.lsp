;; tzk_cirppr and tzk_cirptr through the console: both circles through two points, then one
;; circle through a point touching the circle, the line, the square's side and the arc drawn
;; about -Z; then every refusal box, the calls that end silently and bad argument lists.
(tzk_cirppr '(100 0) '(106 0) 5 "HOLES")
(tzk_cirppr '(100 0) '(110 0) 5 "HOLES")
(tzk_cirppr '(100 0) '(100 0) 5 "HOLES")
;; The circle of radius 10: p1 on it, then inside it (the touching point nearer the pick wins).
(tzk_cirptr '(10 0) '(-10 0) 3 "HOLES")
(tzk_cirptr '(10 0) '(-10 0) 10 "HOLES")
(tzk_cirptr '(5 0) '(0 -10) 4 "HOLES")
(tzk_cirptr '(5 0) '(0 -10) 12 "HOLES")
;; No circle of radius 8 through (5,0) touches it from inside: nothing, and no box.
(tzk_cirptr '(5 0) '(-10 0) 8 "HOLES")
;; The line: beside it, and on it (the circle left of the line's direction).
(tzk_cirptr '(25 2) '(29 0) 3 "HOLES")
(tzk_cirptr '(30 0) '(35 0) 3 "HOLES")
(tzk_cirptr '(30 7) '(35 0) 3 "HOLES")
;; The square's right side, and the arc drawn about -Z with p1 on it.
(tzk_cirptr '(58 5) '(60 9) 2 "HOLES")
(tzk_cirptr '(0 20) '(0 20) 3 "HOLES")
;; Nothing at the pick, a radius of 0, bad lists; items after the layer are not read.
(tzk_cirptr '(5 5) '(500 500) 3 "HOLES")
(tzk_cirptr '(5 5) '(35 0) 0 "HOLES")
(tzk_cirptr '(0 0) '(35 0))
(tzk_cirppr "0,0" '(6 0) 5 "HOLES")
(tzk_cirppr '(0 0) '(6 0) 5 "HOLES" "X")
(tzk_cirppr '(0 0) '(6 0) 5)
(sslength (ssget "X" '((0 . "CIRCLE") (8 . "HOLES"))))
