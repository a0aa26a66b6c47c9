;; tzk_adir and tzk_arpoil on the wire paths of a small drawing: a path drawn by hand as an
;; old-style polyline is converted under its handle and tagged; an oil hole is cut into a square's
;; straight entry, taken out and cut again; a second square and a circle path are resolved into
;; their contours with start holes; a path whose data claims a notch that is not there is
;; answered No, then Yes.
(defun verts (e / out)
  (foreach g (entget e) (if (= (car g) 10) (setq out (cons (cdr g) out))))
  (reverse out))
(defun bulges (e / out)
  (foreach g (entget e) (if (= (car g) 42) (setq out (cons (cdr g) out))))
  (reverse out))
;; The hand-drawn path: converted, same handle, tagged with its own orientation (1: ccw).
(setq old (ssget "W" '(69 -1) '(81 11) '((0 . "POLYLINE"))))
(setq h (cdr (assoc 5 (entget (ssname old 0)))))
(setq tagged (tzk_adir old "A" "Y"))
(setq hand (ssname tagged 0))
(cdr (assoc 0 (entget hand)))
(= h (cdr (assoc 5 (entget hand))))
(cdr (assoc -3 (entget hand '("WIRDIR"))))
;; Keep mode: it is tagged already, so nothing is tagged again.
(sslength (tzk_adir hand "0" "N"))
;; The square, cut inside from (5,0): the notch goes below the entry, into the material.
(setq sq (tzk_wpath '(5 0) '(5 0) 0 1 "I" "N" "N" "WIRE" "N" 3.0))
(tzk_arpoil sq "A" 1.2 0.4 2.0)
(verts sq)
(bulges sq)
(cdr (assoc -3 (entget sq '("WIROIL"))))
;; Taken out again: the entry is back and WIROIL is gone.
(tzk_arpoil sq "R" 0 0 0)
(verts sq)
(assoc -3 (entget sq '("WIROIL")))
;; Cut again, narrower and shallower; the drawing is saved with this notch.
(tzk_arpoil sq "A" 1.0 0.3 0)
(cdr (assoc -3 (entget sq '("WIROIL"))))
;; The second square with a notch, resolved: its contour and a start hole of radius 1.
(setq sq2 (tzk_wpath '(25 0) '(25 0) 0 1 "I" "N" "N" "WIRE" "N" 3.0))
(tzk_arpoil sq2 "A" 1.2 0.4 0)
(tzk_arpoil sq2 "P" 0 0 1.0)
(entget sq2)
;; The circle path with a notch, resolved: a circle again, and the start hole of radius 1.5.
(setq disc (tzk_wpath '(55 5) '(55 5) 0 1 "I" "N" "N" "WIRE" "N" 2.0))
(tzk_arpoil disc "A" 1.2 0.4 0)
(length (verts disc))
(tzk_arpoil disc "P" 0 0 1.5)
(entget disc)
;; The claimed notch: the box is answered No (nothing changes), then Yes.
(setq claimed (ssget "W" '(99 -1) '(111 11)))
(tzk_arpoil claimed "P" 0 0 1.0)
(length (verts (ssname claimed 0)))
(tzk_arpoil claimed "P" 0 0 1.0)
(entget (ssname claimed 0))
