(setq a 1)
(list a "b")
(princ "crlf")
