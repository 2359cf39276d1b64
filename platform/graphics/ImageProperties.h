/*
 * Gives the codecs, ImageSource and ImageDestination one spelling for each dictionary key, so that
 * a value stored by one is found by another. Names in braces hold nested dictionaries, and the
 * remaining property keys belong either at top level or inside one of those. The same word can
 * occur on several levels, such as Orientation, and only the dictionary being searched tells them
 * apart. As inline constants they have a single definition however many files include the header.
 */
#pragma once

// Key strings of image property dictionaries and of image source and destination options,
// spelled as ImageIO spells their values.

namespace cg {

// Top level.
inline constexpr const char* kImagePropertyPixelWidth = "PixelWidth";
// When an image is re-encoded from a source, ImageDestination::finalize() drops both pixel sizes,
// because they describe the old pixels.
inline constexpr const char* kImagePropertyPixelHeight = "PixelHeight";
// Bits per sample: always 8 for JPEG and 16 for RAW in codecs::readProperties(), and the header's
// value for PNG, HEIF and TIFF.
inline constexpr const char* kImagePropertyDepth = "Depth";
// EXIF numbering from 1 to 8, where 1 is upright. Thumbnails are turned by this top-level key, not
// by the one inside {TIFF}.
inline constexpr const char* kImagePropertyOrientation = "Orientation";
// Read as a whole number of dots per inch, rounded to the nearest.
inline constexpr const char* kImagePropertyDPIWidth = "DPIWidth";
// PNG output needs this together with DPIWidth; JPEG output uses either without the other.
inline constexpr const char* kImagePropertyDPIHeight = "DPIHeight";
// Added by codecs::readProperties() only when true, so test for the key's presence as well as its
// value.
inline constexpr const char* kImagePropertyHasAlpha = "HasAlpha";
// Holds one of the three values RGB, Gray or CMYK defined below.
inline constexpr const char* kImagePropertyColorModel = "ColorModel";
// The name of the colour space built from the embedded profile; missing when there is no usable
// one.
inline constexpr const char* kImagePropertyProfileName = "ProfileName";
inline constexpr const char* kImagePropertyIsFloat = "IsFloat";
// This and the next two constants are values of ColorModel, not keys.
inline constexpr const char* kImagePropertyColorModelRGB = "RGB";
inline constexpr const char* kImagePropertyColorModelGray = "Gray";
// Reported only for a JPEG with four components.
inline constexpr const char* kImagePropertyColorModelCMYK = "CMYK";

// Sub-dictionaries.
inline constexpr const char* kImagePropertyTIFFDictionary = "{TIFF}";
inline constexpr const char* kImagePropertyExifDictionary = "{Exif}";
inline constexpr const char* kImagePropertyExifAuxDictionary = "{ExifAux}";
inline constexpr const char* kImagePropertyGPSDictionary = "{GPS}";
inline constexpr const char* kImagePropertyIPTCDictionary = "{IPTC}";
inline constexpr const char* kImagePropertyMakerAppleDictionary = "{MakerApple}";
// Present for a JPEG that has a JFIF header; its densities are in dots per inch.
inline constexpr const char* kImagePropertyJFIFDictionary = "{JFIF}";
// For a PNG file the reader puts an empty dictionary here, so its presence marks the format even
// without entries.
inline constexpr const char* kImagePropertyPNGDictionary = "{PNG}";
inline constexpr const char* kImagePropertyHEIFDictionary = "{HEIF}";
inline constexpr const char* kImagePropertyRawDictionary = "{Raw}";

// {TIFF}
inline constexpr const char* kImagePropertyTIFFMake = "Make";
inline constexpr const char* kImagePropertyTIFFModel = "Model";
inline constexpr const char* kImagePropertyTIFFSoftware = "Software";
inline constexpr const char* kImagePropertyTIFFDateTime = "DateTime";
inline constexpr const char* kImagePropertyTIFFImageDescription = "ImageDescription";
// Spelled like the top-level key but separate from it; changing one does not change the other.
inline constexpr const char* kImagePropertyTIFFOrientation = "Orientation";
inline constexpr const char* kImagePropertyTIFFArtist = "Artist";
inline constexpr const char* kImagePropertyTIFFCopyright = "Copyright";
// Counts pixels per ResolutionUnit. For a TIFF file it becomes DPIWidth when none is set, provided
// both resolutions are above zero.
inline constexpr const char* kImagePropertyTIFFXResolution = "XResolution";
inline constexpr const char* kImagePropertyTIFFYResolution = "YResolution";
// 3 means per centimetre; a missing unit is taken as 2, per inch.
inline constexpr const char* kImagePropertyTIFFResolutionUnit = "ResolutionUnit";

// {Exif}
inline constexpr const char* kImagePropertyExifDateTimeOriginal = "DateTimeOriginal";
inline constexpr const char* kImagePropertyExifDateTimeDigitized = "DateTimeDigitized";
// The UTC offsets ("+01:00") of DateTime, DateTimeOriginal and DateTimeDigitized.
inline constexpr const char* kImagePropertyExifOffsetTime = "OffsetTime";
inline constexpr const char* kImagePropertyExifOffsetTimeOriginal = "OffsetTimeOriginal";
inline constexpr const char* kImagePropertyExifOffsetTimeDigitized = "OffsetTimeDigitized";
inline constexpr const char* kImagePropertyExifLensMake = "LensMake";
inline constexpr const char* kImagePropertyExifLensModel = "LensModel";
inline constexpr const char* kImagePropertyExifFNumber = "FNumber";
// EXIF measures this in seconds, so 1/125 s is 0.008.
inline constexpr const char* kImagePropertyExifExposureTime = "ExposureTime";
inline constexpr const char* kImagePropertyExifISOSpeedRatings = "ISOSpeedRatings";
// The real focal length, in millimetres; the 35 mm equivalent has its own key next.
inline constexpr const char* kImagePropertyExifFocalLength = "FocalLength";
// The EXIF tag is called FocalLengthIn35mmFilm, but ImageIO shortens the word, so a lookup by the
// tag's name finds nothing.
inline constexpr const char* kImagePropertyExifFocalLenIn35mmFilm = "FocalLenIn35mmFilm";
// Measured in EV steps, where one step doubles or halves the exposure.
inline constexpr const char* kImagePropertyExifExposureBiasValue = "ExposureBiasValue";
inline constexpr const char* kImagePropertyExifUserComment = "UserComment";
// EXIF's own record of the picture's width, kept apart from the top-level PixelWidth.
inline constexpr const char* kImagePropertyExifPixelXDimension = "PixelXDimension";
inline constexpr const char* kImagePropertyExifPixelYDimension = "PixelYDimension";
inline constexpr const char* kImagePropertyExifCameraOwnerName = "CameraOwnerName";

// {ExifAux}
inline constexpr const char* kImagePropertyExifAuxLensModel = "LensModel";
inline constexpr const char* kImagePropertyExifAuxSerialNumber = "SerialNumber";

// {GPS}
inline constexpr const char* kImagePropertyGPSLatitude = "Latitude";
// EXIF stores the angle without a sign; this letter, N or S, gives the hemisphere.
inline constexpr const char* kImagePropertyGPSLatitudeRef = "LatitudeRef";
inline constexpr const char* kImagePropertyGPSLongitude = "Longitude";
// E or W, needed for the same reason as the latitude's letter.
inline constexpr const char* kImagePropertyGPSLongitudeRef = "LongitudeRef";
inline constexpr const char* kImagePropertyGPSAltitude = "Altitude";
// In EXIF, 0 is above sea level and 1 below it.
inline constexpr const char* kImagePropertyGPSAltitudeRef = "AltitudeRef";

// {IPTC}
inline constexpr const char* kImagePropertyIPTCCaptionAbstract = "Caption/Abstract";
inline constexpr const char* kImagePropertyIPTCKeywords = "Keywords";
inline constexpr const char* kImagePropertyIPTCObjectName = "ObjectName";

// Image source options.
inline constexpr const char* kImageSourceShouldCache = "kCGImageSourceShouldCache";
inline constexpr const char* kImageSourceShouldCacheImmediately =
    "kCGImageSourceShouldCacheImmediately";
// Matters only for camera RAW: the type must conform to raw image and the data must be recognised
// as RAW, otherwise the hint is passed over.
inline constexpr const char* kImageSourceTypeIdentifierHint = "kCGImageSourceTypeIdentifierHint";
// Limits the longer side. A number below 1 is an error, and without the key there is no limit.
inline constexpr const char* kImageSourceThumbnailMaxPixelSize =
    "kCGImageSourceThumbnailMaxPixelSize";
// Permits decoding the full picture when the file stores no thumbnail; without this or the Always
// key, that case is an error.
inline constexpr const char* kImageSourceCreateThumbnailFromImageIfAbsent =
    "kCGImageSourceCreateThumbnailFromImageIfAbsent";
// Skips the stored thumbnail altogether, even when there is one.
inline constexpr const char* kImageSourceCreateThumbnailFromImageAlways =
    "kCGImageSourceCreateThumbnailFromImageAlways";
// Turns the pixels upright according to Orientation; otherwise they stay as stored.
inline constexpr const char* kImageSourceCreateThumbnailWithTransform =
    "kCGImageSourceCreateThumbnailWithTransform";

// Image destination options.
inline constexpr const char* kImageDestinationLossyCompressionQuality =
    "kCGImageDestinationLossyCompressionQuality";
// Ours: true spends many times the time on the smallest lossless file (PNG).
inline constexpr const char* kImageDestinationSmallestFile = "MirvokImageDestinationSmallestFile";
// Ours: HEIC also stores the picture scaled to this longer side, as its thumbnail, which
// thumbnails of at most that size are decoded from.
inline constexpr const char* kImageDestinationEmbeddedThumbnailMaxPixelSize =
    "MirvokImageDestinationEmbeddedThumbnailMaxPixelSize";

}  // namespace cg
