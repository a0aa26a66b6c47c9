;; tzk_linkpolyline on the chain alone: the collinear lines become one line, and that line, the
;; arc and the last line are joined into one polyline.
(setvar "OSMODE" 35)
(tzk_linkpolyline (ssget "C" '(-1 -1) '(16 11)) 0.05)
(setq chain (entlast))
(cdr (assoc 90 (entget chain)))
;; LINKPOLYLINE on everything: Enter keeps the precision 0.05. The square is exploded and joined
;; back, one of the equal circles goes, the two arcs become one half circle and then a polyline;
;; the chain polyline is exploded and joined again.
(command "LINKPOLYLINE" "" "ALL" "")
(sslength (ssget "X" '((0 . "LWPOLYLINE"))))
(sslength (ssget "X" '((0 . "CIRCLE"))))
(ssget "X" '((0 . "LINE,ARC")))
;; Object snaps and command echo are as they were.
(getvar "OSMODE")
(getvar "CMDECHO")
;; Neither a set nor an entity: the usage line, nothing changed.
(tzk_linkpolyline "ss1" 0.05)
(tzk_linkpolyline (ssget "X") "0.05")
(sslength (ssget "X"))
