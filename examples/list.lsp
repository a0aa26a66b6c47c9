;; What examples/die-plate.dxf holds: entities by type and by layer, then a look at two of them.
;;   ./run cadhost --open examples/die-plate.dxf examples/list.lsp
(progn (princ "Die plate") (princ))
(progn (princ "  entities:    ") (princ (sslength (ssget "X"))) (princ))
(progn (princ "  polylines:   ") (princ (sslength (ssget "X" '((0 . "LWPOLYLINE"))))) (princ))
(progn (princ "  circles:     ") (princ (sslength (ssget "X" '((0 . "CIRCLE"))))) (princ))
(progn (princ "  lines:       ") (princ (sslength (ssget "X" '((0 . "LINE"))))) (princ))
(progn (princ "  on CONTOUR:  ") (princ (sslength (ssget "X" '((8 . "CONTOUR"))))) (princ))
(progn (princ "  on HOLES:    ") (princ (sslength (ssget "X" '((8 . "HOLES"))))) (princ))
(progn (princ "The plate outline, the first entity:") (princ))
(entget (entnext))
(progn (princ "The first hole:") (princ))
(entget (ssname (ssget "X" '((0 . "CIRCLE"))) 0))
