'use strict';

const ENTITIES = { amp: '&', lt: '<', gt: '>', quot: '"', '#39': "'", apos: "'", nbsp: ' ' };

// The plain text of an HTML description, as the store derives `description`
// from `descriptionHtml`: tags removed, a line break after each block.
function plainText(html) {
    return String(html ?? '')
        .replace(/<br\s*\/?>|<\/(p|div|li|h[1-6])>/gi, '\n')
        .replace(/<[^>]*>/g, '')
        .replace(/&(amp|lt|gt|quot|#39|apos|nbsp);/g, (_, name) => ENTITIES[name])
        .split('\n')
        .map((line) => line.trim())
        .filter((line) => line !== '')
        .join('\n');
}

function truncate(text, length) {
    if (length == null || text.length <= length)
        return text;
    return length > 3 ? `${text.slice(0, length - 3)}...` : text.slice(0, length);
}

module.exports = { plainText, truncate };
