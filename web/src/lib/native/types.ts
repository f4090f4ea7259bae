// Records answered by the native side, as the page reads them. Every key is
// always present; an absent value arrives as null.

/** The file-type category that the native side derives from the extension. */
export type ModelCategory = 'THREE_D' | 'LASER_VECTOR' | 'LASER_RASTER' | 'OTHER';

/** A tag; names are unique across the library. */
export interface Tag {
  id: string;
  name: string;
}

/** One stored file of the vault. */
export interface Model {
  id: string;
  name: string;
  description: string | null;
  category: ModelCategory | string;
  /** Lower-cased, without the dot. */
  extension: string;
  original_filename: string;
  /** Absolute path of the stored copy. */
  file_path: string;
  thumbnail_path: string | null;
  /** A JSON object as text, e.g. {"file_size":1234}. */
  metadata: string | null;
  maker_category: string;
  created_at: string;
  updated_at: string;
  project_id: string | null;
  /** Set by the page only, after a save in the Edit Model dialog. */
  tags?: Tag[];
}

/** A project with its own folder and notes. */
export interface Project {
  id: string;
  name: string;
  created_at: string;
  model_count: number | null;
  folder_path: string | null;
  notes: string | null;
}

/** Counts of the library. */
export interface VaultStats {
  total_models: number;
  total_projects: number;
  three_d_count: number;
  laser_vector_count: number;
  laser_raster_count: number;
  other_count: number;
}

/** Narrowing of `getModels`; every field optional, absent ones sent as null. */
export interface ModelFilter {
  category?: string | null;
  extension?: string | null;
  project_id?: string | null;
  tag_id?: string | null;
  search?: string | null;
  maker_category?: string | null;
}
