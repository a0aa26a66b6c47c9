(defun count-down (n) (if (> n 0) (count-down (1- n)) 'done))
(count-down 300)
(defun build (n) (if (= n 0) nil (cons n (build (1- n)))))
(length (build 200))
