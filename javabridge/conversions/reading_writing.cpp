// Reading Java values into runtime values and writing runtime values into Java
// values are not built yet. Until then each stands in the function table under
// its final name and returns the failure value 0 without touching its
// arguments or calling Java.
#include "javabridge/kovjavnat.h"

// Not built yet: returns 0.
unsigned short KovJavNatLireObjetJava(void*, EnuKovJavObjetJava, void*, long*, short, EnuKovVmTypeDeDonnee*, void*) {
    return 0;
}

// Not built yet: returns 0.
unsigned short KovJavNatEcrireObjetJava(void*, EnuKovVmTypeDeDonnee, void*, EnuKovJavObjetJava, void*, long*, short) {
    return 0;
}
