(setq i 0 total 0)
(while (< i 10) (setq total (+ total i) i (1+ i)))
total
(repeat 4 (setq i (1- i)))
i
(foreach n '(1 2 3) (princ n))
(setq names nil)
(foreach e '((0 . "LINE") (0 . "ARC")) (setq names (cons (cdr e) names)))
names
