(defun fact (n) (if (< n 2) 1 (* n (fact (1- n)))))
(fact 10)
(defun area (w h / a) (setq a (* w h)) a)
(area 3 4)
a
(defun noargs () "done")
(noargs)
(defun-q later (x) (list x x))
(later 1)
later
