;; args.txt ran tzk_wcpw on the four contours of DIE (clearance 0.2, drills 5 3 1, lead 3) and
;; printed #bdia: the drills that fit, largest first, with the threading points that got them.
;; The holes are drawn on HOLE.
(sslength (ssget "X" '((0 . "CIRCLE") (8 . "HOLE"))))
;; minLongestLine 30 is longer than the half disc's flat side: its hole moves to the arc side.
;; The set handed to tzk_wcpw is freed.
(setq die (ssget "X" '((8 . "DIE"))))
(tzk_wcpw die 16 2 2 "N" 0 "I" "Y" "HOLE" 3 1.2 0.4 2 0.5 30 1.2 0.2 5 3 1)
#bdia
(sslength die)
;; Circles only: no contour, so #bdia stays as it was.
(tzk_wcpw (ssget "X" '((8 . "PUNCH"))) 16 2 2 "Y" 0 "I" "Y" "HOLE" 3 1.2 0.4 2 0.5 10 1.2 0.2 5 3 1)
#bdia
;; Refused: the clearance as text, side "X", a negative drill. Nothing is drawn.
(tzk_wcpw (ssget "X" '((8 . "DIE"))) 16 2 2 "Y" 0 "I" "Y" "HOLE" 3 1.2 0.4 2 0.5 10 1.2 "0.2" 5 3 1)
(tzk_wcpw (ssget "X" '((8 . "DIE"))) 16 2 2 "Y" 0 "X" "Y" "HOLE" 3 1.2 0.4 2 0.5 10 1.2 0.2 5 3 1)
(tzk_wcpw (ssget "X" '((8 . "DIE"))) 16 2 2 "Y" 0 "I" "Y" "HOLE" 3 1.2 0.4 2 0.5 10 1.2 0.2 5 -3 1)
#bdia
(sslength (ssget "X" '((0 . "CIRCLE") (8 . "HOLE"))))
;; tzk_wcirbox: the 6.00005 circle takes 3 (2r - 6 is below 0.0001), the 6.001 one 6, the wire
;; path's loop 6; the 2.5 circle and the line hold neither and come back; the text is no curve.
(setq parts (ssget "X" '((8 . "PUNCH,WIRE,NOTE"))))
(setq rest (tzk_wcirbox parts '("6" "3")))
#pcs
(sslength rest)
(sslength parts)
(command "CHANGE" rest "" "P" "LA" "REST" "")
;; Drills given as numbers, or no set: an empty set back, #pcs as it was.
(sslength (tzk_wcirbox parts '(6 3)))
(sslength (tzk_wcirbox "parts" '("6")))
#pcs
