; Fibonacci numbers by plain recursion, keeping every intermediate value on
; the stack.
;
; FIB returns fib(B) in D: fib(0) = 0, fib(1) = 1,
; fib(n) = fib(n-1) + fib(n-2). Each call counts itself in CALLS and
; records the lowest stack pointer seen on entry in LOWSP.
;
; Expected end (at `done`): RESULT = 144 ($0090) for n = 12, CALLS = 465
; ($01D1), LOWSP = $01DA (the call of fib(0) from fib(2): ten frames of
; three bytes below $01FD, then five), SP = $01FF, D = 144.

        .equ RESULT, 0x0040
        .equ CALLS,  0x0042
        .equ LOWSP,  0x0044
        .equ TMP,    0x0046

        .sect .text
        .globl _start
_start:
        lds   #0x01FF
        ldx   #0
        stx   *CALLS
        ldx   #0xFFFF
        stx   *LOWSP
        ldab  #12
        bsr   fib
        std   *RESULT
done:
        bra   done

fib:
        ldx   *CALLS
        inx
        stx   *CALLS
        sts   *TMP
        ldx   *TMP
        cpx   *LOWSP
        bhs   deeper_seen
        stx   *LOWSP
deeper_seen:
        cmpb  #2
        bhs   recurse
        clra                    ; fib(0) = 0, fib(1) = 1
        rts
recurse:
        pshb                    ; n
        decb
        bsr   fib               ; D = fib(n-1)
        tsx                     ; X -> n
        pshb                    ; fib(n-1), high byte on top
        psha
        ldab  0,x
        subb  #2
        bsr   fib               ; D = fib(n-2)
        tsx
        addd  0,x               ; + fib(n-1)
        ins
        ins
        ins
        rts
