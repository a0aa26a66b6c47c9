;; tzk_pstr's corner reliefs on sharp corners (convex radius 0): every kind on a rectangle and on
;; a quarter disc, whose corners are line-line, line-arc and arc-line, each kind on its own layer;
;; then mode 4, which only lists the relief corners in #opoint.
(defun counts (set / i out)
  ;; The vertex count of each new path, in the set's order.
  (setq i 0)
  (repeat (sslength set)
    (setq out (cons (cdr (assoc 90 (entget (ssname set i)))) out)
          i (1+ i)))
  (reverse out))
;; Arc notches reaching 1 along each side and 0.5 past the corner, each end blended with radius
;; 0.2: every corner becomes four vertices.
(counts (tzk_pstr (ssget "X" '((8 . "CONTOUR"))) 0 0 0 0 30 0.5 "N" "ARC" "A" "Y" 0 1 1 0.5 0.4 0.5 0.2))
;; V notches (three vertices a corner), slots 1 wide with the mode as text (four), overruns 1
;; long (two between lines, four next to the arc).
(counts (tzk_pstr (ssget "X" '((8 . "CONTOUR"))) 0 0 0 0 30 0.5 "N" "V" "A" "Y" 0 2 1 0.5))
(counts (tzk_pstr (ssget "X" '((8 . "CONTOUR"))) 0 0 0 0 30 0.5 "N" "SLOT" "A" "Y" 0 "3" 1 0.5))
(counts (tzk_pstr (ssget "X" '((8 . "CONTOUR"))) 0 0 0 0 30 0.5 "N" "OVERRUN" "A" "Y" 0 5 1 0.5))
;; Mode 4 with corners rounded to radius 1: no sharp corner, so #opoint is nil.
(counts (tzk_pstr (ssget "X" '((8 . "CONTOUR"))) 0 1 0 0 30 0.5 "N" "LIST" "A" "Y" 0 4 2 0.5))
#opoint
;; Mode 4.9 is mode 4. Each contour sets #opoint anew: the step's corners are left, in vertex
;; order, without (50,0) under the marker, the concave (45,5), and (45,5.7) next to a side of 0.7,
;; shorter than 0.4 x 2.
(counts (tzk_pstr (ssget "X" '((8 . "CONTOUR,STEP"))) 0 0 0 0 30 0.5 "N" "LIST" "A" "Y" 0 4.9 2 0.5))
#opoint
;; A mode outside 0..5 cuts no relief and leaves #opoint as it was; a relief size as text is the
;; parameter error.
(counts (tzk_pstr (ssget "X" '((8 . "CONTOUR"))) 0 0 0 0 30 0.5 "N" "LIST" "A" "Y" 0 7 1 0.5))
#opoint
(counts (tzk_pstr (ssget "X" '((8 . "CONTOUR"))) 0 0 0 0 30 0.5 "N" "LIST" "A" "Y" 0 2 "1" 0.5))
