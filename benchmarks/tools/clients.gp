# The concurrent-clients plot: the time of one call as a client sees it,
# against the number of client processes calling at once, for the module's
# host and the bare host (median, with the range over repetitions).
#   gnuplot -e "datafile='clients.dat'; outfile='clients.png'; machine='how i386 ran'" clients.gp
set terminal pngcairo size 900,520 font ",11"
set output outfile
set title "One call (the mix of six attribute calls) under concurrent clients, IIOP on 127.0.0.1\n(".machine.")"
set xlabel "concurrent client processes"
set ylabel "time of one call seen by a client (µs)"
set logscale x 2
set xtics ("1" 1, "2" 2, "4" 4, "8" 8)
set xrange [0.8:10]
set yrange [0:*]
set key top left
set grid ytics
plot datafile using 1:2:3:4 with yerrorlines lw 2 pt 7 title "module host (stand-in runtime, quiet)", \
     datafile using 1:5:6:7 with yerrorlines lw 2 pt 5 title "bare servant host"
