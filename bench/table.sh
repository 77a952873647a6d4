# Medians side by side: sourced by bench/run and bench/bus, which leave each
# program's key=value lines in "$out/tarvelo" and "$out/baseline".
median() { # FILE KEY
    grep -o "$2=[-0-9.]*" "$1" | cut -d= -f2 | sort -g |
        awk '{v[NR]=$1} END {print (NR % 2) ? v[(NR+1)/2] : (v[NR/2] + v[NR/2+1]) / 2}'
}
row() { # LABEL KEY [FILE SUFFIX]
    local a b
    a=$(median "$out/tarvelo${3:-}" "$2") b=$(median "$out/baseline${3:-}" "$2")
    ratio=$(awk -v a="$a" -v b="$b" 'BEGIN {print (b == 0) ? (a == 0 ? "1.00" : "—") : sprintf("%.2f", a / b)}')
    printf '| %s | %s | %s | %s× |\n' "$1" "$a" "$b" "$ratio"
}
