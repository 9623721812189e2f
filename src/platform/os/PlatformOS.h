// Start-up of the OS layer. The program and every test of a layer above
// call InitPlatformOS() once before anything else (it is safe to call again;
// later calls change nothing). Static libraries drop unreferenced static
// initialisers, so nothing here runs by itself.
//
// It installs:
//   - the collation (Collation.h) as the run-time layer's string collation:
//     AnsiCompareStr/AnsiCompareText/AnsiUpperCase/AnsiLowerCase and the Wide
//     forms now sort and map case as CompareStringA/W and CharUpperBuff do;
//   - the active ANSI code page (GetACP: 1252 until the program takes the
//     user's locale, UserLocale.h, which this does not read) as the
//     run-time layer's ANSI code page;
//   - the HID backend: virtual devices when KELDRO_HEADLESS is set (tests),
//     else Linux hidraw on /sys and /dev;
//   - the sound sink: silent when KELDRO_HEADLESS is set, else the system
//     sink (ALSA when a sound card exists).
#pragma once

void InitPlatformOS();
