// The five conversion operations between runtime values and Java objects are
// not built yet. Until then each stands in the function table under its final
// name and returns the failure value 0 without touching its arguments or
// calling Java.
#include "javabridge/kovjavnat.h"

// Not built yet: returns 0.
unsigned short KovJavNatConstruireObjetJava(void*, EnuKovJavObjetJava, void*) { return 0; }

// Not built yet: returns 0.
unsigned short KovJavNatAllouerUnTableau(void*, EnuKovJavObjetJava, void**, long*, short, long, long,
                                         EnuKovVmTypeDeDonnee) {
    return 0;
}

// Not built yet: returns 0.
unsigned short KovJavNatEstUnTableau(void*, EnuKovJavObjetJava, void*, long*, short, short*, long*, long*,
                                     EnuKovJavObjetJava*, EnuKovVmTypeDeDonnee*) {
    return 0;
}

// Not built yet: returns 0.
unsigned short KovJavNatLireObjetJava(void*, EnuKovJavObjetJava, void*, long*, short, EnuKovVmTypeDeDonnee*, void*) {
    return 0;
}

// Not built yet: returns 0.
unsigned short KovJavNatEcrireObjetJava(void*, EnuKovVmTypeDeDonnee, void*, EnuKovJavObjetJava, void*, long*, short) {
    return 0;
}
