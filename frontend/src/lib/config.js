// Addresses the build is configured with (Vite reads them from the
// environment at build time). Each is empty by default, which switches its
// feature off: no page views are sent, and the donate button only records
// the answer.
export const donationUrl = import.meta.env.VITE_DONATION_URL ?? '';
export const analyticsHost = import.meta.env.VITE_ANALYTICS_HOST ?? '';
export const analyticsDomain = import.meta.env.VITE_ANALYTICS_DOMAIN ?? '';
