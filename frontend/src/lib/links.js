// The developer's profile page, where crash logs can be sent (configured at
// build time, like the donation address; empty switches the link off).
export const developerProfileUrl = import.meta.env.VITE_DEVELOPER_PROFILE_URL ?? '';
