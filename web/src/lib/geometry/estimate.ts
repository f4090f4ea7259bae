// Filament and print-time estimate of a print in PLA with 1.75 mm filament,
// from a measured volume and the two settings of the estimate section.

/** Part of the volume printed solid whatever the infill; the rest (0.82) at the infill. */
export const SHELL_SHARE = 0.18;
/** Radius of 1.75 mm filament, in mm. */
export const FILAMENT_RADIUS_MM = 0.875;
/** Density of PLA, in g/mm³. */
export const PLA_DENSITY_G_PER_MM3 = 0.00124;
/** Allowance over the pure extrusion time. */
export const TIME_FACTOR = 1.3;
/**
 * The extruded line the time is counted for: the common 0.4 mm nozzle and
 * 0.2 mm layers. The print head lays this line at the print speed, so the
 * volume printed per second is width × height × speed (not the filament's
 * cross-section × speed, which would be some 30 times too fast).
 */
export const LINE_WIDTH_MM = 0.4;
export const LAYER_HEIGHT_MM = 0.2;
/** The assumptions of the time, as shown under it. */
export const PRINT_TIME_ASSUMPTIONS = '0.4 mm nozzle · 0.2 mm layers';

/** The settings of one estimate section. */
export interface PrintSettings {
  /** Print speed in mm/s. */
  printSpeed: number;
  /** Infill in percent. */
  infill: number;
}

export const DEFAULT_PRINT_SETTINGS: PrintSettings = { printSpeed: 60, infill: 20 };

/** The numbers shown, rounded for display. */
export interface PrintEstimateResult {
  volumeCm3: number;
  filamentLengthM: number;
  weightG: number;
  printTimeMin: number;
}

/** Rounds to one decimal, halves upward. */
export function round1(x: number): number {
  return Math.round(x * 10) / 10;
}

/**
 * Estimate for `volumeMm3` cubic millimetres at the given settings: the
 * effective volume counts the shell share solid and the rest at the infill;
 * the time is that volume laid as one extruded line at the print speed.
 */
export function estimatePrint(volumeMm3: number, settings: PrintSettings): PrintEstimateResult {
  const effective = volumeMm3 * (SHELL_SHARE + (0.82 * settings.infill) / 100);
  const lengthMm = effective / (Math.PI * FILAMENT_RADIUS_MM * FILAMENT_RADIUS_MM);
  const weightG = effective * PLA_DENSITY_G_PER_MM3;
  const seconds = (effective / (LINE_WIDTH_MM * LAYER_HEIGHT_MM * settings.printSpeed)) * TIME_FACTOR;
  return {
    volumeCm3: round1(volumeMm3 / 1000),
    filamentLengthM: round1(lengthMm / 1000),
    weightG: round1(weightG),
    printTimeMin: Math.round(seconds / 60),
  };
}

/** "{m} min" below an hour, else "{h}h {m}min". */
export function formatPrintTime(minutes: number): string {
  if (minutes < 60) return `${minutes} min`;
  return `${Math.floor(minutes / 60)}h ${minutes % 60}min`;
}
